/*
 * Renders a value_t as log text and binds it to a statement parameter. Both switch on kind(),
 * which is simply the variant's index, so the enumerators and the variant's alternatives must stay
 * in the same order.
 */
#include "utility/database_value.h"

#include <sqlite3.h>

#include <climits>
#include <string>

#include "utility/database_error.h"

namespace database {

velmora::u8string value_t::str() const
{
    switch (kind()) {
    case none:
        return velmora::u8string("<null>");
    case text:
        return std::get<text>(_v);
    case integer:
        return velmora::u8string(std::to_string(std::get<integer>(_v)));
    case integer64:
        return velmora::u8string(std::to_string(std::get<integer64>(_v)));
    case blob:
        break;
    }
    return velmora::u8string("<blob>");
}

void value_t::bind(sqlite3_stmt* statement, int index) const
{
    int rc = SQLITE_OK;
    switch (kind()) {
    case none:
        rc = sqlite3_bind_null(statement, index);
        break;
    case text: {
        // The explicit length keeps any zero bytes inside the text. An empty string still has a
        // non-null address, so it is bound as empty text and not as NULL.
        const std::string& bytes = std::get<text>(_v).native();
        rc = sqlite3_bind_text64(statement, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    case integer:
        rc = sqlite3_bind_int(statement, index, std::get<integer>(_v));
        break;
    case integer64:
        rc = sqlite3_bind_int64(statement, index, std::get<integer64>(_v));
        break;
    case blob: {
        // SQLite binds a null address as NULL whatever the count; a non-null address with count 0
        // gives an empty blob.
        const blob_t& b = std::get<blob>(_v);
        // A count beyond int cannot be bound whole: refused rather than cut short.
        if (b.second > static_cast<std::size_t>(INT_MAX))
            rc = SQLITE_TOOBIG;
        else
            rc = sqlite3_bind_blob(statement, index, b.first, static_cast<int>(b.second), SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK)
        throw database_error("error in bind", rc);
}

velmora::u8string print(const value_t& value) { return value.str(); }

}  // namespace database
