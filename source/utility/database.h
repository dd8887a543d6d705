// The SQLite layer (namespace database): everything the local database
// stands on. Include this header, or the one you need of:
//   utility/database_error.h       database_error, database_transaction_error (global namespace)
//   utility/database_value.h       database::value_t: one bound parameter (none, text, int, 64-bit, blob)
//   utility/database_statement.h   database::base_statement_t: compiled, bound, stepped once, read by column
//   utility/database_connection.h  database::open, base_connection_t, open_options_t, sync_t,
//                                  transaction_t, quote_name, setLog
//   utility/database_table.h       database::base_table_t: one table and its SQL builders
//
// Opening:
//   database::open_options_t o;  o.wal = true;  o.create_mode = 0600;
//   o.synchronous = database::sync_t::normal;          // busy_timeout: none (waits) by default
//   auto conn = database::open(path, o);               // boost::shared_ptr<base_connection_t>
//   bool created = false;
//   auto t = conn->open_or_create_table("changequeue", "key INTEGER PRIMARY KEY AUTOINCREMENT, value TEXT", &created);
//   if (created) t->create_index("keyIdx", "key");      // names are quoted by the layer
//
// Stepping (every builder and query() returns the statement already stepped once):
//   t->insert("value", "?", database::value_t(text));   // *st->done() rows changed, st->last_insert_rowid()
//   for (auto st = t->select_ordered("key, value", "", "key", 0, 0); !st->done(); st->step())
//       use(st->value_as_int64(0), st->value(1));
//   auto st = t->select("value", "name==?", name);  std::string bytes = st->value_blob(0);  // owned copy
//
// Transacting (RAII; rolls back unless committed; other threads' statements
// wait while it is open, this thread's run inside it; nested guards are savepoints):
//   {
//       database::transaction_t tx(conn, database::sync_t::full);   // this commit syncs
//       t->insert("value", "?", text);
//       tx.commit();
//   }
//
// Errors: database_error "database error at <file> <line>: <message>: <code>";
// database_transaction_error "database transaction error at <file> <line>, error code <code>".
// A file locked by another program is waited for until the lock is released
// (logged once a minute). With a busy timeout set, the step throws (code 5)
// once it has passed: database_transaction_error inside a transaction, else
// database_error "error stepping database statement".
//
// Rules: columns, conditions and orders are constants of the code with "?"
// placeholders; every datum is a bound value; table and index names go only
// through the layer, which quotes them.
#pragma once

#include "utility/database_connection.h"
#include "utility/database_error.h"
#include "utility/database_statement.h"
#include "utility/database_table.h"
#include "utility/database_value.h"
