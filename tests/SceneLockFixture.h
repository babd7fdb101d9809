#pragma once

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "scene/SceneScramble.h"

// An older scene file, from before files left the lock out: outputs 0-2 of
// every group carry the pairs of `password` in bytes 284-285, output 0 its
// lock item with the password it reports, locked or open.
inline QByteArray withPassword(const QByteArray &plain, const QByteArray &password, bool locked)
{
    QJsonObject top = QJsonDocument::fromJson(plain).object();
    const bool complete = top["data"].isArray();
    QJsonArray groups = complete ? top["data"].toArray() : QJsonArray{top["data"]};
    for (int g = 0; g < groups.size(); ++g) {
        QJsonObject group = groups[g].toObject();
        QJsonObject part = group["output"].toObject();
        QJsonArray outputs = part["output"].toArray();
        for (int k = 0; k < 3 && k < outputs.size(); ++k) {
            QJsonArray record = outputs[k].toArray();
            record[284] = int(uint8_t(password[2 * k]));
            record[285] = int(uint8_t(password[2 * k + 1]));
            if (k == 0) {
                record[288] = locked ? 0 : 0x20;
                for (int i = 0; i < 6; ++i)
                    record[290 + i] = int(uint8_t(password[i]));
            }
            outputs[k] = record;
        }
        part["output"] = outputs;
        group["output"] = part;
        groups[g] = group;
    }
    top["data"] = complete ? QJsonValue(groups) : groups[0];
    return QJsonDocument(top).toJson(QJsonDocument::Compact);
}

// Rewrites the scene file at `path` as such an older file.
inline bool putPasswordIntoSceneFile(const QString &path, const QByteArray &password, bool locked)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = file.readAll();
    file.close();
    scrambleSceneBytes(text);
    text = withPassword(text, password, locked);
    scrambleSceneBytes(text);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}
