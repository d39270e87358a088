#pragma once
// Refuses a second copy of a program for the same user: a lock file named by
// the program in the user's runtime folder ($XDG_RUNTIME_DIR when it is the
// user's own with mode 0700, else a folder of the user's own), held while the
// object lives. A lock left by a crashed copy is taken over.
#include <QString>
#include <memory>

class QLockFile;

class SingleInstance {
public:
    explicit SingleInstance(const QString &programName);
    ~SingleInstance();
    // True when this is the only running copy (the lock is then held).
    bool TryAcquire();
    bool Held() const;
    QString LockPath() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};
