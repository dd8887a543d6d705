// Alarms and alerts: "pendingalerts" holds each armed alarm's due time,
// "activealerts" the alerts that fired; "lastAlarmCheck" the time of the
// last check of all items.
#include <algorithm>

#include "globals.h"
#include "localdb.h"
#include "signals.h"
#include "utility/database.h"
#include "zuzedozav/alarmtime.h"
#include "zuzedozav/block.h"
#include "zuzedozav/date.h"

namespace localdb {

namespace {

using zuzedozav::uuid_t;

const char* const lastAlarmCheckName = "lastAlarmCheck";

}  // namespace

// --- the database's alarm operations ---

void database_t::setClock(clock_t fn) {
    std::lock_guard<std::mutex> lock(alarmLock);
    clock = std::move(fn);
}

bool database_t::checkPendingAlerts() { return checkPendingAlertsFor(uuid_t::all()); }

bool database_t::checkPendingAlertsFor(const uuid_t& item) {
    bool fired = false;
    {
        // One transaction, so a due row turns into its alert all at once.
        database::transaction_t tx(connection);
        fired = _fireDueAlarms(item);
        tx.commit();
    }
    if (!fired) return false;
    alertsChanged();
    alertsNew();
    return true;
}

bool database_t::_fireDueAlarms(const uuid_t& item) {
    // Inside the caller's transaction, which holds the connection's lock:
    // the order of every caller (a store inside an erase or a rebuild too).
    // One check at a time: each due row becomes exactly one alert.
    std::lock_guard<std::mutex> lock(alarmLock);
    std::vector<uuid_t> due;
    long long now = clock ? clock() : zuzedozav::date_t::now().value();
    std::string nowText = zuzedozav::date_t(now).valuestr();
    database::statement_ptr st =
        item.isAll() ? pendingAlertsTable.table->select("name, value", "value<=?", database::value_t(nowText))
                     : pendingAlertsTable.table->select("name, value", "name==? and value<=?",
                                                        database::value_t(item.value()), database::value_t(nowText));
    for (; !st->done(); st->step()) due.emplace_back(st->value(0).string());
    st.reset();
    // Only a check of every item moves the mark: an alarm due between the
    // last full check and now must still fire at the next one.
    if (item.isAll()) lastAlarmCheck(now);
    for (const uuid_t& id : due) {
        activeAlertsTable.addNew(id);
        pendingAlertsTable(id.value(), boost::none);
        // A repeating alarm waits for its next time at once: offline no
        // download would bring it. The service's copy, once it comes, arms
        // what the service says.
        const zuzedozav::block_t stored(id, zuzedozav::override::local);
        if (!stored.isNull() && stored.isAlertType())
            if (auto again = zuzedozav::alarmtime::occurrenceFrom(stored.json(), now + 1))
                pendingAlertsTable(id.value(), *again);
    }
    return !due.empty();
}

bool database_t::_armStored(const zuzedozav::block_t& block, bool local) {
    const uuid_t id = block.uuid();
    const long long last = lastAlarmCheck();
    long long next = 0;
    if (local) {
        // The service works its time out only once the change record reaches
        // it; till its copy comes back, the alarm goes by the same rule here.
        // A time that the last check has passed counts as handled, so a
        // repeating alarm takes its next one.
        long long now = 0;
        {
            std::lock_guard<std::mutex> lock(alarmLock);
            now = clock ? clock() : zuzedozav::date_t::now().value();
        }
        const long long from = std::max(now - zuzedozav::alarmtime::graceMs, last + 1);
        const auto when = zuzedozav::alarmtime::occurrenceFrom(block.json(), from);
        next = when ? *when : 0;
    } else {
        next = block.nextFireTime().value();
    }
    if (!block.isEnabled()) {
        _removePendingAlert(id);
        return false;
    }
    if (next > last) {
        _addPendingAlert(id, next);
        return false;
    }
    const bool fired = _fireDueAlarms(id);
    if (!fired) _removePendingAlert(id);
    return fired;
}

void database_t::_addPendingAlert(const uuid_t& item, long long due) { pendingAlertsTable(item.value(), due); }

void database_t::_removePendingAlert(const uuid_t& item) { pendingAlertsTable(item.value(), boost::none); }

long long database_t::lastAlarmCheck() {
    boost::optional<long long> value = numericSettingsTable(lastAlarmCheckName);
    return value ? *value : 0;
}

void database_t::lastAlarmCheck(long long ms) { numericSettingsTable(lastAlarmCheckName, ms); }

void database_t::removeAlert(const uuid_t& alert) {
    activeAlertsTable.remove(alert);
    alertsChanged();
}

std::vector<uuid_t> database_t::activeAlerts(const uuid_t& notebook, bool newOnly) {
    std::vector<uuid_t> list = newOnly ? activeAlertsTable.listNew() : activeAlertsTable.listAll();
    if (notebook.isAll()) return list;
    std::vector<uuid_t> out;
    auto table = notebookTable(notebook, false);
    if (!table) return out;
    for (auto& a : list)
        if (table->index(a) != 0) out.push_back(a);
    return out;
}

std::vector<uuid_t> database_t::activeAlerts(bool newOnly) { return activeAlerts(uuid_t::all(), newOnly); }

std::pair<unsigned long, unsigned long> database_t::activeAlertCounts(const uuid_t& notebook) {
    if (notebook.isAll()) {
        unsigned long fresh = activeAlertsTable.countNew();
        return {activeAlertsTable.countAll(), fresh};
    }
    std::pair<unsigned long, unsigned long> counts{0, 0};
    auto table = notebookTable(notebook, false);
    if (!table) return counts;
    for (auto& a : activeAlertsTable.listAll()) {
        if (table->index(a) == 0) continue;
        ++counts.first;
        if (a.alertIsNew) ++counts.second;
    }
    return counts;
}

bool database_t::markAlertsAsSeen(const std::vector<uuid_t>& alerts) { return activeAlertsTable.markAsSeen(alerts); }

}  // namespace localdb
