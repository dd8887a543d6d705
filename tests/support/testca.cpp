/*
 * Makes the test certificates with the openssl command and installs the CA's certificate in the
 * executable's resources folder. test_ca() does this once per process in a static initializer,
 * under a file lock, so that processes started together wait for the one doing the work. The files
 * of a run live in a folder named after the parent process, and an empty `done` file written last
 * marks that folder as complete.
 */
#include "testca.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// The link names the running binary itself, so the result does not depend on the working directory
// or on argv[0].
fs::path executable_dir() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// Runs a command (argv, no shell), its output to `log`; throws on failure.
void run(const std::vector<std::string>& argv, const fs::path& log) {
    // std::system passes the line to the shell, so each argument is put in single quotes. A quote
    // inside one closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    std::string command;
    for (const auto& a : argv) {
        std::string quoted = "'";
        for (char c : a) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        command += quoted + "' ";
    }
    // Appending keeps the output of the earlier commands in the same log.
    command += ">>'" + log.string() + "' 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("test CA: command failed: " + command);
}

void write_text(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("test CA: cannot write " + file.string());
}

std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// -nodes leaves the key unencrypted, so neither openssl nor a server stops to ask for a
// passphrase.
void make_key_and_request(const fs::path& dir, const std::string& name, const std::string& cn,
                          const fs::path& log) {
    run({"openssl", "req", "-new", "-newkey", "rsa:2048", "-sha256", "-nodes", "-keyout",
         (dir / (name + ".key")).string(), "-out", (dir / (name + ".csr")).string(), "-subj", "/CN=" + cn},
        log);
}

// Needs the request from make_key_and_request() and the CA's files in `dir`. The extensions come
// from the .ext file, not from the request. The serial is a hash of the name cut to 31 bits, which
// keeps it non-negative and needs no serial file.
void sign(const fs::path& dir, const std::string& name, const std::string& ca, const std::string& extensions,
          const std::string& days, const fs::path& log) {
    const fs::path ext = dir / (name + ".ext");
    write_text(ext, extensions + "\n");
    run({"openssl", "x509", "-req", "-sha256", "-in", (dir / (name + ".csr")).string(), "-CA",
         (dir / (ca + ".pem")).string(), "-CAkey", (dir / (ca + ".key")).string(), "-set_serial",
         std::to_string(std::hash<std::string>()(name) & 0x7fffffff), "-days", days, "-extfile", ext.string(),
         "-out", (dir / (name + ".pem")).string()},
        log);
}

// The CA:TRUE and keyCertSign extensions are what let a verifier accept this certificate as an
// issuer.
void make_ca(const fs::path& dir, const std::string& name, const std::string& cn, const fs::path& log) {
    run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-sha256", "-nodes", "-days", "30", "-keyout",
         (dir / (name + ".key")).string(), "-out", (dir / (name + ".pem")).string(), "-subj", "/CN=" + cn,
         "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
        log);
}

void generate(const fs::path& dir) {
    const fs::path log = dir / "openssl.log";
    make_ca(dir, "ca", "Brindle Test CA", log);
    make_ca(dir, "otherca", "Untrusted Test CA", log);
    const std::string server = "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
    const std::string localhost_san = "subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1";

    make_key_and_request(dir, "localhost", "localhost", log);
    sign(dir, "localhost", "ca", server + localhost_san, "30", log);
    make_key_and_request(dir, "cn_only", "localhost", log);
    sign(dir, "cn_only", "ca", server, "30", log);
    make_key_and_request(dir, "wildcard", "wild.test", log);
    sign(dir, "wildcard", "ca", server + "subjectAltName=DNS:*.wild.test", "30", log);
    make_key_and_request(dir, "other", "other.test", log);
    sign(dir, "other", "ca", server + "subjectAltName=DNS:other.test", "30", log);
    make_key_and_request(dir, "expired", "localhost", log);
    // A lifetime of -1 days puts the end one day before the time of signing, so the certificate is
    // expired from the start.
    sign(dir, "expired", "ca", server + localhost_san, "-1", log);
    make_key_and_request(dir, "unknown", "localhost", log);
    // Differs from `localhost` in its issuer, not in its names or lifetime, so that a rejection
    // points to the issuer.
    sign(dir, "unknown", "otherca", server + localhost_san, "30", log);
    const fs::path ext = dir / "selfsigned.ext";
    run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-sha256", "-nodes", "-days", "30", "-keyout",
         (dir / "selfsigned.key").string(), "-out", (dir / "selfsigned.pem").string(), "-subj",
         "/CN=localhost", "-addext", localhost_san},
        log);
    // run() throws on the first failing command, so a partly filled folder never gets this marker
    // and is made again.
    write_text(dir / "done", "");
}

// Folders of earlier runs whose test driver has gone.
void remove_stale_runs(const fs::path& root, pid_t current) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("run-", 0) != 0) continue;
        // The number follows the four characters of "run-": run-1234 gives 1234. A name without a
        // number gives 0, which the test for a positive pid below leaves alone.
        const pid_t pid = static_cast<pid_t>(std::atol(name.c_str() + 4));
        if (pid == current) continue;
        // Signal 0 delivers nothing and only tests whether the process exists. Any error but
        // ESRCH, such as EPERM for another user's process, keeps the folder.
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
    }
}

}  // namespace

fs::path test_resources_dir() {
    return executable_dir().parent_path() / "Resources";
}

const test_ca_t& test_ca() {
    // If the initializer throws, the static stays uninitialized and the next call tries again.
    static test_ca_t ca = [] {
        // One run is one test driver (ctest) starting many test processes.
        const pid_t run_id = ::getppid();
        const fs::path root = executable_dir().parent_path() / "testca";
        fs::create_directories(root);
        // The lock goes with the open file, so a process that dies releases it. O_CLOEXEC keeps
        // the openssl children from inheriting the descriptor and holding the lock on.
        const int lock = ::open((root / "lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
        if (lock < 0 || ::flock(lock, LOCK_EX) != 0)
            throw std::runtime_error("test CA: cannot lock " + root.string());
        test_ca_t made;
        try {
            made.dir = root / ("run-" + std::to_string(run_id));
            made.ca_cert = made.dir / "ca.pem";
            // Tested under the lock: a process that had to wait finds the marker and skips the
            // generation.
            if (!fs::exists(made.dir / "done")) {
                remove_stale_runs(root, run_id);
                fs::remove_all(made.dir);
                fs::create_directories(made.dir);
                generate(made.dir);
            }
            const fs::path resources = test_resources_dir();
            fs::create_directories(resources);
            const std::string pem = read_text(made.ca_cert);
            if (read_text(resources / "cert.pem") != pem) {
                // Staged in the same folder so that the rename replaces cert.pem in one step; a
                // reader sees the old text or the new, never a part.
                const fs::path staged = resources / ("cert.pem." + std::to_string(::getpid()));
                write_text(staged, pem);
                fs::rename(staged, resources / "cert.pem");
            }
        } catch (...) {
            ::close(lock);
            throw;
        }
        ::close(lock);
        return made;
    }();
    return ca;
}

}  // namespace testsupport
