// The test programs' precompiled headers: Qt's and QtTest's, and the tests' wait budget (which
// replaces QtTest's default time for QTRY_*).
#pragma once
#include "answer_pch.h"
#include "testwaits.h"
#include <QtTest/QtTest>
