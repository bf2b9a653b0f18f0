// A check of the text grid's layout, for tests and fuzz targets: every edit
// must leave the grid in the one layout that its content allows.
#pragma once

// NULL when the grid and the cursor are in order; otherwise a short
// description of the first fault found (valid until the next call).
const char *check_grid_layout();
