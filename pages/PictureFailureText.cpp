/*
 * Turns the reason a picture could not be read into message text from the COMMON section of the
 * catalogue. The text for the cause is looked up first and then goes into a longer sentence as its
 * second value, after the path in the platform's own separators.
 */
#include "PictureFailureText.h"

#include "ProfileFile.h"
#include "WizError.h"

#include <QDir>

namespace zanto {

namespace {

QString CommonText(const QString &catalogPath, const QString &key) {
    return ProfileFile(catalogPath).ReadString(QStringLiteral("COMMON"), key, QString());
}

} // namespace

QString PictureFailureText(const QString &catalogPath, DecodeFailure failure) {
    switch (failure) {
    case DecodeFailure::OverBudget:
        return CommonText(catalogPath, QStringLiteral("PictureOverBudget"));
    case DecodeFailure::TooSlow:
        return CommonText(catalogPath, QStringLiteral("PictureTooSlow"));
    case DecodeFailure::NotAPicture:
        return CommonText(catalogPath, QStringLiteral("NotAPicture"));
    // None and Stopped have no text of their own and end up with the damaged one, so a caller that
    // wants silence for them must check first.
    case DecodeFailure::None:
    case DecodeFailure::Damaged:
    case DecodeFailure::Stopped:
        break;
    }
    return CommonText(catalogPath, QStringLiteral("PictureDamaged"));
}

QString CantLoadPictureText(const QString &catalogPath, const QString &path, DecodeFailure failure) {
    return FillPlaceholders(CommonText(catalogPath, QStringLiteral("CantLoadPicture")),
                            {QDir::toNativeSeparators(path), PictureFailureText(catalogPath, failure)});
}

QString LinkedPictureFolderText(const QString &catalogPath, const QString &folder) {
    return FillPlaceholders(CommonText(catalogPath, QStringLiteral("LinkedPictureFolder")),
                            {QDir::toNativeSeparators(folder)});
}

} // namespace zanto
