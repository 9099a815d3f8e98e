/*
 * Named integer key codes, grouped in the vk namespace, that the program compares and passes as
 * key values. Keys that sit in runs (digits, letters, function keys) get only the first code
 * named, and the others are reached by adding an offset.
 */
#pragma once
// The program's key codes: the original platform's virtual-key codes.

namespace ferolin::ui {

namespace vk {
inline constexpr int kBack = 8;
inline constexpr int kTab = 9;
inline constexpr int kReturn = 13;
inline constexpr int kShift = 16;
inline constexpr int kControl = 17;
inline constexpr int kMenu = 18;  // Alt
inline constexpr int kPause = 19;
inline constexpr int kCapital = 20;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
inline constexpr int kPrior = 33;  // Page Up
inline constexpr int kNext = 34;   // Page Down
inline constexpr int kEnd = 35;
inline constexpr int kHome = 36;
inline constexpr int kLeft = 37;
inline constexpr int kUp = 38;
inline constexpr int kRight = 39;
inline constexpr int kDown = 40;
inline constexpr int kInsert = 45;
inline constexpr int kDelete = 46;
// A digit key is k0 plus the digit; for example '5' is 48 + 5 = 53.
inline constexpr int k0 = 48;          // '0'..'9' are 48..57
// A letter key is kA plus the letter's distance from 'A'; for example 'C' is 65 + 2 = 67.
inline constexpr int kA = 65;          // 'A'..'Z' are 65..90
inline constexpr int kMultiply = 106;  // keypad
inline constexpr int kAdd = 107;
inline constexpr int kSubtract = 109;
inline constexpr int kDecimal = 110;
inline constexpr int kDivide = 111;
// Function key Fn is kF1 + (n - 1); kF5 and kF12 below follow this (112 + 4 = 116, 112 + 11 =
// 123).
inline constexpr int kF1 = 112;  // F1..F24 are 112..135
inline constexpr int kF5 = 116;
inline constexpr int kF12 = 123;
// The punctuation keys are named by the character each comment gives beside it, not by their code.
inline constexpr int kOem1 = 186;  // ;
inline constexpr int kOemPlus = 187;
inline constexpr int kOemComma = 188;
inline constexpr int kOemMinus = 189;
inline constexpr int kOemPeriod = 190;
inline constexpr int kOem2 = 191;  // /
inline constexpr int kOem3 = 192;  // `
inline constexpr int kOem4 = 219;  // [
inline constexpr int kOem5 = 220;  // backslash
inline constexpr int kOem6 = 221;  // ]
inline constexpr int kOem7 = 222;  // '
}  // namespace vk

}  // namespace ferolin::ui
