#pragma once
// What play reads prepared from the loaded database rather than from its tables: the effect
// tables' working copies, the animation and effect frame tables, and the prepared effect
// instances, which point into the effect tables. Made again whenever the database is loaded.
#include <memory>

// Prepares all of them from g_DataBase as it stands, in start-up's order.
void PreparePlayTables();

// The tables PreparePlayTables makes beside the database's own, as they stood when this was
// made, for what sets them aside and puts them back.
class cSavedPlayTables {
 public:
  cSavedPlayTables();
  ~cSavedPlayTables();
  cSavedPlayTables(const cSavedPlayTables&) = delete;
  cSavedPlayTables& operator=(const cSavedPlayTables&) = delete;

  // Makes the tables as saved the tables play reads again.
  void PutBack();

 private:
  struct sTables;
  std::unique_ptr<sTables> m_pTables;
};
