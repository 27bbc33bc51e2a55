// SPDX-License-Identifier: MIT
#pragma once

#include <libical/ical.h>

#include <memory>

// libical's objects freed by their own function.
template<typename T, void (*Free)(T *)> struct LibicalDeleter
{
    void operator()(T *object) const { Free(object); }
};
template<typename T, void (*Free)(T *)> using LibicalPointer = std::unique_ptr<T, LibicalDeleter<T, Free>>;

// libical's errors end the program unless told otherwise; a bad file must not.
inline void prepareLibical()
{
    static const bool prepared = [] {
        icalerror_set_errors_are_fatal(0);
        return true;
    }();
    (void)prepared;
}
