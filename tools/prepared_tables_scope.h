#pragma once
// The database and what play prepares from it (play/prepared_tables.h), kept as found and put
// back when the scope ends, for the tests and tools that load a game in a process that goes
// on. The database itself is set aside with its storage and a copy of it is worked on
// meanwhile: the effect instances found, which point into its effect tables, point at their
// entries again once the scope ends, also where one scope ran inside another.
#include <utility>

#include "play/prepared_tables.h"
#include "project/database.h"

class cPreparedTablesScope {
 public:
  cPreparedTablesScope() : m_DataBase(std::move(g_DataBase)) { g_DataBase = m_DataBase; }
  ~cPreparedTablesScope() {
    g_DataBase = std::move(m_DataBase);
    m_Tables.PutBack();
  }
  cPreparedTablesScope(const cPreparedTablesScope&) = delete;
  cPreparedTablesScope& operator=(const cPreparedTablesScope&) = delete;

 private:
  cDataBase m_DataBase;
  cSavedPlayTables m_Tables;  // saved after the database was set aside, as they stood
};
