/*
 * Converts the held value on request: integers, texts and empty values convert into each other
 * where the code allows it, and every other case throws an Exception whose message names the
 * cause.
 */
#include "excel/Variant.h"

#include "base/Exception.h"

// A null pointer leaves the Variant empty, so IsObject never holds a null reference.
Variant::Variant(std::shared_ptr<AutomationObject> object) {
  if (object) value_ = std::move(object);
}

int Variant::ToInt() const {
  if (IsInt()) return std::get<int>(value_);
  // Empty reads as 0.
  if (IsEmpty()) return 0;
  if (IsString()) {
    int value = 0;
    // The text passes through TrimControl before parsing; text that still does not parse throws
    // with the original text quoted.
    if (kestrine::TryStrToInt(kestrine::TrimControl(std::get<UnicodeString>(value_)), value)) {
      return value;
    }
    throw Exception(u"型の変換ができません。（「" + std::get<UnicodeString>(value_) +
                    u"」は整数ではありません）");
  }
  if (IsMissing()) throw Exception(u"型の変換ができません。（省略された引数です）");
  throw Exception(u"型の変換ができません。（オブジェクトは整数ではありません）");
}

UnicodeString Variant::ToString() const {
  if (IsString()) return std::get<UnicodeString>(value_);
  if (IsInt()) return kestrine::IntToStr(std::get<int>(value_));
  // Empty gives empty text.
  if (IsEmpty()) return {};
  if (IsMissing()) throw Exception(u"型の変換ができません。（省略された引数です）");
  throw Exception(u"型の変換ができません。（オブジェクトは文字列ではありません）");
}

std::shared_ptr<AutomationObject> Variant::ToObject() const {
  if (IsObject()) return std::get<std::shared_ptr<AutomationObject>>(value_);
  throw Exception(u"型の変換ができません。（オブジェクトではありません）");
}
