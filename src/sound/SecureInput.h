#pragma once

/// Whether what is typed now is secret: true while one of our password fields has the keyboard
/// focus. Linux has no system-wide secure input, so only our own fields count.
class SecureInput {
public:
    static bool isActive();
};
