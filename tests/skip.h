// Leaving out a test that this machine cannot run (a missing program, a
// directory it may not write). A build configured with
// TELVIX_REQUIRE_ALL_TESTS, as CI's are, may leave nothing out: there the
// same line fails the test, with the same reason.
//
//     if (!on_path("iaxmodem")) TELVIX_SKIP() << "iaxmodem is not on PATH";
#pragma once

#include <gtest/gtest.h>

#ifdef TELVIX_REQUIRE_ALL_TESTS
#define TELVIX_SKIP() GTEST_FAIL() << "configured to run every test (TELVIX_REQUIRE_ALL_TESTS), but it cannot run: "
#else
#define TELVIX_SKIP() GTEST_SKIP()
#endif
