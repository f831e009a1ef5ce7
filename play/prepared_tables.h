#pragma once
// What play reads prepared from the loaded database rather than from its tables: the effect
// tables' working copies, the animation and effect frame tables, and the prepared effect
// instances, which point into the effect tables. Made again whenever the database is loaded.

// Prepares all of them from g_DataBase as it stands, in start-up's order.
void PreparePlayTables();
