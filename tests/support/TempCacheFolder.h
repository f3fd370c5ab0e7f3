#pragma once

#include "core/dictionary/DerivedKeys.h"
#include "support/Seam.h"

#include <QFile>
#include <QTemporaryDir>

using FakeDerivedKeyFolder = Seam<&setDerivedKeyFolder>;

// A cache folder of a test's or a benchmark's own for its whole run, so that no key it derives
// reaches the user's cache: the seam keeps this program's keys there, and XDG_CACHE_HOME those of
// the programs it starts (the tool, the merge runner). Header-only: benchmarks build without the
// tests' libraries.
class TempCacheFolder {
public:
    TempCacheFolder() : m_keys(m_dir.filePath(QStringLiteral("cardivex")))
    {
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.path()));
    }

private:
    QTemporaryDir m_dir;
    FakeDerivedKeyFolder m_keys;
};
