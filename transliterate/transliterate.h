// libtransliterate: romanised English to ISCII Devanagari (Marathi or Hindi), with alternative spellings, the
// English-to-ISCII dictionary of a data folder, and the expansion of English address abbreviations.
//
// Callers load the library by file name and bind these functions by name. Texts are zero-terminated 8-bit
// strings (English in ASCII, readings in ISCII); integers are 32-bit. The data folder is the folder that holds
// the dictionary files ("Data" for Marathi, "Data/Hindi" for Hindi); it may end with "/" or "\", either
// separator is accepted, and file names in it are found without regard to case.
//
// The classic entries write at most 50 bytes (49 and a zero byte) into the caller's output buffer; a result
// that does not fit is not written at all (the entry returns 0). The entries ending in "_n" take the buffer's
// size; when the result does not fit they write nothing into it (get_isc_frm_asc_n and get_isc_frm_asc1_n
// leave it cleared, correct_addr_n leaves it as it was) and return the negative of the size needed, the zero
// byte included, so no text is ever cut off silently. "comb.txt" receives whole alternatives, in order, at
// most 1024 of them and as many as 1024 readings of 49 bytes would take (52,224 bytes with the line ends); the
// first is always written, however long.
//
// Any thread may call any entry at any time. Calls on one data folder take their turns (they share its files);
// calls on different folders run side by side. The library-wide state is the language of the latest
// conversion, which add_to_dict converts in, and the parsed dictionary files, kept while the files are
// unchanged (an edit, a replacement or a deletion of a file counts at the next call).
#pragma once

#include <stdint.h>

#if defined(__GNUC__)
#define TRANSLITERATE_API __attribute__((visibility("default")))
#else
#define TRANSLITERATE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Transliterates a phrase. Writes the main reading into `output` and every alternative reading of the phrase,
// one per CR LF line, into "comb.txt" in `data_folder`. A non-zero `interactive` makes the rules propose
// alternatives. `unused` is accepted and ignored. `language` "Hindi" selects the Hindi rules and tables, any
// other text the Marathi ones.
// Returns 20 when a word came from the dictionary, else 0 (also for an empty or non-English phrase, which
// leaves the output cleared and "comb.txt" untouched, and when "comb.txt" cannot be written).
TRANSLITERATE_API int32_t get_isc_frm_asc(const unsigned char* phrase, unsigned char* output,
                                          const unsigned char* data_folder, int32_t interactive,
                                          const unsigned char* unused, const unsigned char* language);
TRANSLITERATE_API int32_t get_isc_frm_asc_n(const unsigned char* phrase, unsigned char* output,
                                            int32_t output_size, const unsigned char* data_folder,
                                            int32_t interactive, const unsigned char* unused,
                                            const unsigned char* language);

// Lower-cases and address-expands a phrase into `output`. Returns 1, or 0 for an empty or non-English phrase.
TRANSLITERATE_API int32_t get_isc_frm_asc1(const unsigned char* phrase, unsigned char* output);
TRANSLITERATE_API int32_t get_isc_frm_asc1_n(const unsigned char* phrase, unsigned char* output,
                                             int32_t output_size);

// Expands the English address abbreviations of `text` (lower-cased in place) and appends the result to
// `output`, which should be empty. Returns 1; 0 when the classic 50-byte buffer cannot hold the result.
TRANSLITERATE_API int32_t correct_addr(unsigned char* text, unsigned char* output);
TRANSLITERATE_API int32_t correct_addr_n(unsigned char* text, unsigned char* output, int32_t output_size);

// Stores English words with their ISCII spellings (a phrase is paired word by word at blanks and full stops).
// `which` 1 records the pairs in the user dictionary "user_dict.dll", any other value in "dicten.dll".
// Returns 1; 0 when a pair was refused because its bytes cannot be stored in a dictionary line.
TRANSLITERATE_API int32_t add_to_dict(unsigned char* english, const unsigned char* iscii, int32_t which,
                                      const unsigned char* data_folder);

// Removes every line of the pair from its bucket file and from "user_dict.dll". The English word is
// lower-cased and address-expanded in place (the expansion is copied back only where it fits: within the
// text's own length for the classic entry, within `english_size` bytes for the sized one). Returns 0.
TRANSLITERATE_API int32_t delete_from_dict(unsigned char* english, const unsigned char* iscii, int32_t unused,
                                           const unsigned char* data_folder);
TRANSLITERATE_API int32_t delete_from_dict_n(unsigned char* english, int32_t english_size,
                                             const unsigned char* iscii, int32_t unused,
                                             const unsigned char* data_folder);

// Merges "user_dict.dll" into the bucket files. Returns 100 when "user_dict.dll" cannot be opened, else 0.
TRANSLITERATE_API int32_t Load_data(const unsigned char* data_folder, int32_t unused);

// Turns the keeping of parsed dictionary files on (non-zero, the default) or off (every lookup reads its file
// again; the results are the same, only slower). Returns the previous setting, 1 or 0.
TRANSLITERATE_API int32_t set_dict_cache(int32_t on);

#ifdef __cplusplus
}
#endif
