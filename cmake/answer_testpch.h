// The test programs' precompiled headers: Qt's and QtTest's.
#pragma once
#include "answer_pch.h"
#include <QtTest/QtTest>
