// The Windows font faces the views name, mapped to the installed Japanese fonts.
#pragma once

namespace velna {

// "ＭＳ ゴシック" -> IPAGothic, "ＭＳ 明朝" -> IPAMincho, "ＭＳ Ｐゴシック" -> IPAPGothic,
// "ＭＳ Ｐ明朝" -> IPAPMincho, each then Noto Sans/Serif CJK JP.
void InstallFontSubstitutions();

}  // namespace velna
