// The Windows font faces the views name, and what stands in for them elsewhere.
#pragma once

namespace velna {

// On Linux: "ＭＳ ゴシック" -> IPAGothic, "ＭＳ 明朝" -> IPAMincho, "ＭＳ Ｐゴシック" ->
// IPAPGothic, "ＭＳ Ｐ明朝" -> IPAPMincho, each then Noto Sans/Serif CJK JP. On Windows the faces
// are the system's own and nothing is substituted.
void InstallFontSubstitutions();

}  // namespace velna
