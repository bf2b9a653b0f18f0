// What the file system of the test's folder can hold. scripts/fat-test runs
// the file tests on a FAT32 card image, as the console's documents live on
// one: it has no links, no permissions and no FIFOs, and names that differ
// only in case are one name there. A test or a case of a table that needs
// one of these is left out there, and says why.
#pragma once

#include <gtest/gtest.h>

enum class folder_feature {
    any,                    // every case needs at least this
    symbolic_links,
    hard_links,
    permissions,            // modes that chmod sets, and users they stop
    fifos,
    case_sensitive_names,   // "Notes" and "notes" two names
};

// Tried once per file system, in a folder made for it in the current one.
bool folder_has(folder_feature feature);
const char *feature_name(folder_feature feature);

// For a case of a table: true, once it has said that the case is left out,
// when the folder lacks what the case needs.
bool lacks(folder_feature feature, const char *label);

#define SKIP_WITHOUT(feature)                                                   \
    if (!folder_has(feature))                                                   \
    GTEST_SKIP() << "the test folder's file system has no " << feature_name(feature)
