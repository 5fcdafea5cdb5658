/*
 * Turns a search token into compact JSON of the form {"text": ...} and back; decode accepts
 * nothing else.
 */
#include "Tallowmark/bridges/SearchToken.hpp"

#include <QJsonDocument>
#include <QJsonObject>

namespace tallowmark {

std::string SearchToken::encode() const {
    QJsonObject object{{"text", QString::fromStdString(text)}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::optional<SearchToken> SearchToken::decode(std::string_view json) {
    // Text that is not valid JSON gives a null document, which is not an object, so it falls to
    // nothing below.
    auto document = QJsonDocument::fromJson(QByteArray(json.data(), qsizetype(json.size())));
    if (!document.isObject())
        return std::nullopt;
    QJsonObject object = document.object();
    // Extra keys are refused: {"text":"a","x":1} has size 2 and decodes to nothing.
    if (object.size() != 1 || !object.value("text").isString())
        return std::nullopt;
    return SearchToken{object.value("text").toString().toStdString()};
}

}  // namespace tallowmark
