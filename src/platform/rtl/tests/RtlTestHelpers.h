/*
 * Turns an expected exception into a gtest result, so one EXPECT_TRUE checks both class and
 * message and a failure prints what was raised instead.
 */
#pragma once

#include "platform/rtl/Exceptions.h"
#include "testsupport/QtPrinters.h"

#include <gtest/gtest.h>

// Runs `action` and checks that it raises E with exactly `message`.
template <class E, class F>::testing::AssertionResult RaisesWith(F action, const QString &message)
{
    try {
        action();
    } catch (const E &e) {
        if (e.Message() == message)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "message was \"" << e.Message().toStdString()
                                             << "\", expected \"" << message.toStdString() << "\"";
    } catch (const Exception &e) {
        // Reached by an Exception that is not an E; a throw outside that hierarchy passes through
        // uncaught.
        return ::testing::AssertionFailure()
               << "raised " << e.ClassName().toStdString() << ": " << e.what();
    }
    return ::testing::AssertionFailure() << "nothing raised";
}
