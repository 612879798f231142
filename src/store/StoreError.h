#pragma once

#include <QString>
#include <stdexcept>

// Errors of the table store. They are raised, not returned: a failed post or write ends the
// caller's work, and the window layer shows the message (see ReportStoreErrors in DataModule.h).
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// A post that would give a unique index a second record with the same key.
class KeyViolation : public StoreError {
public:
    KeyViolation() : StoreError(QStringLiteral("Key violation.")) {}
};

// A silent stop: the post-error handler chose to abort; nothing is shown to the user.
class StoreAbort : public StoreError {
public:
    StoreAbort() : StoreError(QStringLiteral("Operation aborted")) {}
};

// A data file could not be read or written.
class FileError : public StoreError {
public:
    using StoreError::StoreError;
};
