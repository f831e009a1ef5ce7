#pragma once
// The database and what play prepares from it (play/prepared_tables.h), kept as found and put
// back when the scope ends, for the tests and tools that load a game in a process that goes
// on. The database itself is set aside with its storage and a copy of it is worked on
// meanwhile: the effect instances found, which point into its effect tables, point at their
// entries again once the scope ends, also where one scope ran inside another.
#include <tuple>
#include <utility>

#include "play/prepared_tables.h"
#include "project/database.h"

class cPreparedTablesScope {
 public:
  cPreparedTablesScope() : m_DataBase(std::move(g_DataBase)), m_Tables(PreparedPlayTables()) {
    g_DataBase = m_DataBase;
  }
  ~cPreparedTablesScope() {
    g_DataBase = std::move(m_DataBase);
    PreparedPlayTables() = std::move(m_Tables);
  }
  cPreparedTablesScope(const cPreparedTablesScope&) = delete;
  cPreparedTablesScope& operator=(const cPreparedTablesScope&) = delete;

 private:
  // The values of a tuple of references.
  template <class References>
  struct sValues;
  template <class... T>
  struct sValues<std::tuple<T&...>> {
    using type = std::tuple<T...>;
  };

  cDataBase m_DataBase;
  sValues<decltype(PreparedPlayTables())>::type m_Tables;
};
