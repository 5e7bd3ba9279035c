#pragma once
#include <QSettings>
#include <QString>
#include <memory>

namespace tarnelo {

// A key of the per-user settings store, named by its Windows registry path under
// HKEY_CURRENT_USER (for example "Software\\tarnelo"). On Windows this is the
// registry itself; elsewhere each key is one INI file in the user's config folder,
// "<config>/tarnelo/<path with '\\' as '_'>.ini", holding the same value names.
class KeyStore {
public:
    explicit KeyStore(QString keyPath);

    bool exists() const;   // the key has been created before
    QString value(const QString &name) const;  // empty when missing
    bool contains(const QString &name) const;
    void setValue(const QString &name, const QString &value);
    bool sync();  // false when the store could not be written

    const QString &keyPath() const { return m_keyPath; }

private:
    QSettings &settings() const;

    QString m_keyPath;
    mutable std::unique_ptr<QSettings> m_settings;
};

}  // namespace tarnelo
