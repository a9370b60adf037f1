#ifndef PERNORA_DETECTION_COSTS_H
#define PERNORA_DETECTION_COSTS_H

#include <cstddef>
#include <limits>

// Every number the label is chosen by, in bits: what a character costs as text
// of a writing (about -log2 of how often such text holds it there), and what
// the evidence about a file is worth. The readings weighed are readings of the
// same bytes, so what matters is the difference between two of them, tens of
// bits where one is wrong; a number here moves a label only where two readings
// are that close.
//
// "Set on" names the set each was tuned against: the office files and short
// texts that bench/detection_corpus.py makes (SKK dictionaries, message
// catalogs) and the memos and messages of bench/japanese_text.py, over which a
// change here must leave every exact file exact.
namespace costs {

inline constexpr double impossible = std::numeric_limits<double>::infinity();

// --- Evidence -------------------------------------------------------------

// The detector's name for a file, which has seen its bytes as a whole: 2^8
// times likelier, or a bit for each byte above ASCII where there are fewer, as
// a detector knows little of a name or two. Set on the short notes and the
// Western European messages, which need at least 6 and at most 9.
inline constexpr double detector_word = 8;
// Its name of a rare language's code page, given to Western European or
// Turkish text with a few accented letters: no evidence at all. Set on the
// Turkish and Western European messages, of which 2 bits lost 1 % more.
inline constexpr double rare_code_page_word = 0;
// The charset a file declares (<meta charset>, an XML declaration, a mail's
// Content-Type) where its bytes are valid in it: a writer said so. Worth more
// than a detector's word, less than a reading that is plainly other text.
inline constexpr double declared_word = 16;

// Past this many bytes above ASCII in the weighed part the detector tells the
// alphabet (or that the text is Chinese or Korean) and errs only among the
// code pages of one: only those are weighed, and the Japanese encodings, as
// it takes Japanese text for a code page at any length. Set on the texts of
// 401 characters and more and the documents, none of which the detector
// gives a code page of another alphabet, and on the address books.
inline constexpr std::size_t alphabet_told_by = 64;
// Past this many bytes a text the detector names a single-byte code page is
// in that page's alphabet, however few its letters above ASCII: set on the
// messages of 41 characters and more, of which it gives none another's.
inline constexpr std::size_t text_told_by = 512;

// How far a reading may trail the cheapest over the first 128 bytes or so
// of the file and still be weighed over the rest: 2^48 times less likely there. Set
// on the documents and the longer texts, where no label changes with it.
inline constexpr double trailing_start = 48;

// --- How seldom Japanese users' files are in an encoding ------------------

// A Chinese or Korean encoding the detector did not name. Set on the short
// notes (two or three kanji) against the Chinese and Korean messages.
inline constexpr double unnamed_chinese_or_korean = 6;
// A Japanese reading without kana after a Chinese or Korean name, whose kanji
// are as well Chinese characters: 2^16 times less likely than the name's
// reading beyond the detector's word. Set on the Chinese documents and the
// EUC-JP address books that the detector names GB18030.
inline constexpr double japanese_without_kana_after_chinese = 16;
// A single-byte code page where the detector named none, or a multi-byte
// encoding: set on the Thai messages that the detector names nothing for,
// against the short notes it names nothing for.
inline constexpr double unnamed_code_page = 6;
// One of another alphabet than the code page the detector named: set on the
// Cyrillic, Greek and Thai messages named a code page of the other's
// alphabet, against the shortest Japanese records (two rare kanji) named a
// Latin one, which 6 bits lost to Cyrillic and Greek readings.
inline constexpr double other_alphabet = 9;
// The DOS and Mac code pages of an alphabet, beside its Windows and ISO ones.
inline constexpr double seldom_code_page = 3;

// --- ASCII, in every writing ----------------------------------------------

inline constexpr double ascii_alphanumeric = 5;
inline constexpr double space = 3.5;
inline constexpr double line_break_or_tab = 4;
// Controls that text files hold: form feed, escape, the DOS end-of-file mark.
inline constexpr double text_control = 12;
inline constexpr double ascii_sign = 6;
// A word of ASCII letters costs the same in every reading that holds it, about
// what a letter of the Latin languages costs.
inline constexpr double ascii_letter = 4.2;
// A kanji or a mark with an ASCII letter on neither, one or both sides:
// Japanese and Chinese text seldom glue one to a Latin word, and hardly ever
// into one, while a Latin letter and an accented one read as one double-byte
// character do.
inline constexpr double glued[] = {0, 5, 12};

// --- Japanese -------------------------------------------------------------

inline constexpr double hiragana = 7;
inline constexpr double katakana = 8;
inline constexpr double iteration_mark = 10;   // 々
// A kanji of rank r among those newspapers use most costs log2(r) and this: as
// kanji are about a third of Japanese text and their frequencies fall with
// the rank (Zipf's law over 2,501 kanji, whose sum of 1/r is 8.4), 1.6 + 3.1.
inline constexpr double kanji_by_rank = 3.0;
// A Jōyō or name kanji (KANJIDIC grades 1-10) that newspapers seldom use, and
// the most a ranked one costs.
inline constexpr double common_kanji = 14.5;
inline constexpr double compatibility_kanji = 16;
inline constexpr double rare_kanji = 17;
inline constexpr double common_cjk_punctuation = 7;
inline constexpr double cjk_punctuation = 11;
inline constexpr double fullwidth_alphanumeric = 9;
inline constexpr double japanese_mark = 12;    // ①, Ⅰ, ㈱, №
// Private use: the user-defined characters of code page 932 and the vendor
// areas of Big5 and GB18030. Text of a reading holds them hardly ever; where a
// file's other reading is text without them, that one is right.
inline constexpr double private_use = 40;
inline constexpr double other_character = 13;

// Half-width katakana (set on the banks' fixed-width records and ﾌﾘｶﾞﾅ columns
// against Cyrillic and Greek short texts).
inline constexpr double halfwidth_katakana = 6.5;
// A voicing mark after a kana that takes none, a small kana or ｰ first.
inline constexpr double misplaced_halfwidth_mark = 10;
inline constexpr double lone_halfwidth_katakana = 6;
inline constexpr double halfwidth_glued_to_latin = 6;
// Each half-width kana of a run of 8 or more that holds none before ﾀ, as
// Cyrillic and Greek capitals read as half-width katakana do.
inline constexpr double halfwidth_all_after_ta = 3;

// --- Chinese and Korean ---------------------------------------------------

// A hanzi, Hangul syllable or hanja costs by how often the running text of
// its writing holds it (hanfrequency.inc); one never seen there as below.
inline constexpr double unseen_han = 15;        // in GB2312, Big5 or KS X 1001
inline constexpr double hanja = 17;             // in Korean text
inline constexpr double kana_in_chinese_or_korean = 14;
// A hanzi or hanja beyond GB2312, Big5 and KS X 1001: more than 8 bits a
// byte, as other text read in GB18030 gives them at random.
inline constexpr double extension_ideograph = 20;

// --- Letters of the single-byte code pages (set on the message catalogs) --

// A letter none of whose text the language writes.
inline constexpr double foreign_letter = 17;
// How much the ASCII words' letters weigh in choosing a text's language, a
// bit of how much likelier each is in it than in the Latin languages on the
// average: set on the Western European messages and mails.
inline constexpr double ascii_letter_fit_weight = 0.5;
// A word with accented letters in another language than the rest of the
// text, a name (「Jan Novák」 signing an Italian mail) or a loan: as most
// seldom as the word's own language writes it, and this more.
inline constexpr double word_of_another_language = 8;
// An ordinal sign where one belongs (nº10, 1ª): as likely there as a letter.
inline constexpr double ordinal_sign = 2;
// A pair of letters the language's text never showed: 2^3 times less likely
// than its letter alone. One it showed makes the letter at most 2^0.5 times
// likelier: the pairs of a rare letter are counted over few words, and a pair
// counted there often (Latvian 「rķ」) must not outweigh a letter frequent in
// another language (Spanish or Irish 「í」).
inline constexpr double unseen_pair = 3;
inline constexpr double most_pair_gain = 0.5;
inline constexpr double common_sign = 9;        // quotes, dashes, °, ×, €, ©
inline constexpr double other_sign = 14;
// An accented Latin letter in a word without ASCII letters.
inline constexpr double accented_word_without_ascii = 3;
// Each letter of a word of ASCII letters in a text of another alphabet: set
// on the Italian and French texts whose è and à read as Cyrillic и and а.
inline constexpr double latin_letter_in_other_alphabet = 0.5;
// A letter of another alphabet glued to a Latin word.
inline constexpr double alphabet_glued_to_latin = 6;
// A capital after a small letter, a capital, or anything else.
inline constexpr double capital_after_small = 6;
inline constexpr double capital_after_capital = 1;
inline constexpr double capital_elsewhere = 2;
// Thai: a vowel or tone mark that follows no consonant, a leading vowel that
// precedes none, a digit glued to a Thai word, a word without a vowel.
inline constexpr double misplaced_thai_mark = 10;
inline constexpr double thai_glued_to_digit = 2;
inline constexpr double thai_word_without_vowel = 6;

} // namespace costs

#endif
