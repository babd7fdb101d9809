#pragma once

#include <QRegularExpression>
#include <QStringList>

// The first capture of every match of pattern in the repository's sources
// (build folders and hidden folders left out), with the file it came from.
struct SourceMatch {
    QString text;
    QString file;
};
QList<SourceMatch> scanSources(const QRegularExpression &pattern, const QStringList &nameFilters);

// The absolute path of a file given relative to the repository.
QString sourcePath(const QString &relativePath);

// A C++ string literal's body as the program sees it (\n, \" and \\ resolved).
QString unescapeLiteral(const QString &body);
