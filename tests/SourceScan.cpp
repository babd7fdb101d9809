/*
 * Searches the source tree on disk with a regular expression, and helps callers turn what it
 * captured into paths and plain text. The tree's root is compiled in as TESSALY_SOURCE_DIR.
 */
#include "SourceScan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

bool isSkipped(const QString &relativePath)
{
    for (const QString &part : relativePath.split('/')) {
        if (part.startsWith('.') || part.startsWith(QLatin1String("build")))
            return true;
    }
    return false;
}

} // namespace

QList<SourceMatch> scanSources(const QRegularExpression &pattern, const QStringList &nameFilters)
{
    const QDir root(QStringLiteral(TESSALY_SOURCE_DIR));
    QList<SourceMatch> found;
    QDirIterator it(root.path(), nameFilters, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        // The test uses the path below the root, so a checkout that itself lies in a folder named
        // build is still scanned.
        if (isSkipped(relative))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        auto matches = pattern.globalMatch(text);
        while (matches.hasNext())
            found.append({matches.next().captured(1), relative});
    }
    return found;
}

QString sourcePath(const QString &relativePath)
{
    return QDir(QStringLiteral(TESSALY_SOURCE_DIR)).filePath(relativePath);
}

QString unescapeLiteral(const QString &body)
{
    QString out;
    for (int i = 0; i < body.size(); ++i) {
        // A backslash and its follower are consumed together, so an escaped backslash before an n
        // stays a backslash and an n, not a line break.
        if (body[i] == '\\' && i + 1 < body.size()) {
            const QChar next = body[++i];
            out += next == 'n' ? QChar('\n') : next;
        } else {
            out += body[i];
        }
    }
    return out;
}
