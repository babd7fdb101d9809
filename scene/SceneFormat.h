/*
 * Names the scene file's JSON keys once and ties the header keys to SceneHeader fields through
 * tables of member pointers. The readers and the writers loop over the same tables, so a row added
 * here is both written and read, and the two sides cannot drift apart. The record lengths come
 * from sizeof, so a change to a channel struct also changes the file format.
 */
#pragma once

#include <QString>

#include <cstdint>

#include "model/MacState.h"

// The keys of a scene file and the header fields they carry, shared by the
// writers and the readers.

constexpr char kSceneExtSingle[] = "qfxs";
constexpr char kSceneExtComplete[] = "qfxa";
// With "single", "data" is one group object; with "complete", it is an array of them.
constexpr char kFileTypeSingle[] = "single";
constexpr char kFileTypeComplete[] = "complete";

constexpr char kKeyClient[] = "client";
constexpr char kKeyCom[] = "com";
constexpr char kKeyData[] = "data";
constexpr char kKeyDataInfo[] = "data_info";
constexpr char kKeyFileType[] = "fileType";
constexpr char kKeySystem[] = "system";
constexpr char kKeyGroupName[] = "group_name";
// Used at two levels: the group holds an object under this key, and that object holds the record
// array under the same key. "output" is nested the same way.
constexpr char kKeyMusic[] = "music";
constexpr char kKeyOutput[] = "output";
constexpr char kKeyNoteArr[] = "noteArr";
constexpr char kKeyNoteCar[] = "noteCar";
constexpr char kKeyUploadTime[] = "data_upload_time";

// An input element: the 72-byte wire form, then the rest of the scene slot.
constexpr int kSceneInputLen = int(sizeof(InputChannel));
constexpr int kSceneOutputLen = int(sizeof(OutputChannel));

// The field is reached as h.*k.field, so one loop serves a whole table.
struct SceneTextKey {
    const char *key;
    QString SceneHeader::*field;
};

struct SceneIntKey {
    const char *key;
    int32_t SceneHeader::*field;
};

// The company functions take a reference to an array of exactly this length, so both tables must
// keep it.
constexpr int kCompanyKeyCount = 9;
constexpr SceneTextKey kComKeys[kCompanyKeyCount] = {
    {"company_brand", &SceneHeader::companyBrand},
    {"company_briefing_en", &SceneHeader::companyBriefingEn},
    {"company_briefing_zh", &SceneHeader::companyBriefingZh},
    {"company_contacts", &SceneHeader::companyContacts},
    {"company_name", &SceneHeader::companyName},
    {"company_qq", &SceneHeader::companyQq},
    {"company_tel", &SceneHeader::companyTel},
    {"company_web", &SceneHeader::companyWeb},
    {"company_weixin", &SceneHeader::companyWeixin},
};
// The same nine keys as kComKeys on other fields: only the enclosing object, "com" or "client",
// tells them apart in the file.
constexpr SceneTextKey kClientKeys[kCompanyKeyCount] = {
    {"company_brand", &SceneHeader::clientBrand},
    {"company_briefing_en", &SceneHeader::clientBriefingEn},
    {"company_briefing_zh", &SceneHeader::clientBriefingZh},
    {"company_contacts", &SceneHeader::clientContacts},
    {"company_name", &SceneHeader::clientName},
    {"company_qq", &SceneHeader::clientQq},
    {"company_tel", &SceneHeader::clientTel},
    {"company_web", &SceneHeader::clientWeb},
    {"company_weixin", &SceneHeader::clientWeixin},
};

// The texts of "data_info", in key order; the upload time is written from the clock.
constexpr int kDataInfoTextCount = 16;
// The count must match the rows: one too high still compiles and leaves a null key at the end. The
// upload time has a row so that the reader keeps the file's stamp.
constexpr SceneTextKey kDataInfoTextKeys[kDataInfoTextCount] = {
    {"data_android_version", &SceneHeader::dataAndroidVersion},
    {"data_car_brand", &SceneHeader::dataCarBrand},
    {"data_car_type", &SceneHeader::dataCarType},
    {"data_eff_briefing", &SceneHeader::dataEffBriefing},
    {"data_encryption_bool", &SceneHeader::dataEncryptionBool},
    {"data_group_name", &SceneHeader::dataGroupName},
    {"data_ios_version", &SceneHeader::dataIosVersion},
    {"data_json_version", &SceneHeader::dataJsonVersion},
    {"data_machine_type", &SceneHeader::dataMachineType},
    {"data_mcu_version", &SceneHeader::dataMcuVersion},
    {"data_pc_version", &SceneHeader::dataPcVersion},
    {kKeyUploadTime, &SceneHeader::dataUploadTime},
    {"data_user_info", &SceneHeader::dataUserInfo},
    {"data_user_mailbox", &SceneHeader::dataUserMailbox},
    {"data_user_name", &SceneHeader::dataUserName},
    {"data_user_tel", &SceneHeader::dataUserTel},
};

constexpr int kDataInfoIntCount = 3;
// Stored as JSON numbers, not strings. The reader takes 0 for one that is missing or not a whole
// number.
constexpr SceneIntKey kDataInfoIntKeys[kDataInfoIntCount] = {
    {"data_encryption_byte", &SceneHeader::dataEncryptionByte},
    {"data_group_num", &SceneHeader::dataGroupNum},
    {"data_head_data", &SceneHeader::dataHeadData},
};
