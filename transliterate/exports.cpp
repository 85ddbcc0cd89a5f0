// The library's exported entries: 8-bit texts and 32-bit integers in, results written into the callers'
// buffers without ever passing their size.
//
// Any thread may call any entry. Each call works in an engine of its own; what calls share is the files of a
// data folder ("comb.txt" is rewritten by every conversion, the dictionaries by the editing entries), so the
// calls on one folder take turns and calls on different folders run side by side.
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "data_folder.h"
#include "dictionary_cache.h"
#include "engine.h"
#include "transliterate.h"

using karvelo::translit::Engine;

namespace {

// Holds the turn of a data folder for the life of a call. A folder is known by its device and inode, so two
// spellings of one folder share its turn; a folder that does not exist, by its path.
class FolderTurn {
 public:
  explicit FolderTurn(std::string_view folder) {
    const std::filesystem::path dir = karvelo::translit::dataFolderPath(folder);
    struct stat st {};
    const std::string key = ::stat(dir.empty() ? "." : dir.c_str(), &st) == 0
                                ? std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino)
                                : "path:" + dir.string();
    {
      std::lock_guard lock(registryMutex());
      auto& turns = registry();
      std::weak_ptr<std::mutex>& slot = turns[key];
      mutex_ = slot.lock();
      if (!mutex_) {
        mutex_ = std::make_shared<std::mutex>();
        slot = mutex_;
      }
      // Folders no call is using any more leave the registry now and then.
      if (turns.size() > 64) std::erase_if(turns, [](const auto& entry) { return entry.second.expired(); });
    }
    mutex_->lock();
  }
  ~FolderTurn() { mutex_->unlock(); }
  FolderTurn(const FolderTurn&) = delete;
  FolderTurn& operator=(const FolderTurn&) = delete;

 private:
  static std::mutex& registryMutex() {
    static std::mutex m;
    return m;
  }
  static std::unordered_map<std::string, std::weak_ptr<std::mutex>>& registry() {
    static std::unordered_map<std::string, std::weak_ptr<std::mutex>> turns;
    return turns;
  }
  std::shared_ptr<std::mutex> mutex_;
};

// Every classic entry's output buffer holds 50 bytes: 49 and the zero byte.
constexpr int32_t kClassicBuffer = 50;

std::string_view text(const unsigned char* p) {
  return p ? std::string_view(reinterpret_cast<const char*>(p)) : std::string_view();
}

void clear(unsigned char* out, int32_t size) {
  if (out && size > 0) std::memset(out, 0, static_cast<std::size_t>(size));
}

// Copies `value` and its zero byte into the buffer, or returns the negative of the size it needs.
int32_t deliver(const std::string& value, unsigned char* out, int32_t size, int32_t result) {
  const std::size_t needed = value.size() + 1;
  if (size <= 0 || needed > static_cast<std::size_t>(size)) return -static_cast<int32_t>(needed);
  std::memcpy(out, value.data(), value.size());
  out[value.size()] = 0;
  return result;
}

}  // namespace

extern "C" {

int32_t get_isc_frm_asc_n(const unsigned char* phrase, unsigned char* output, int32_t output_size,
                          const unsigned char* data_folder, int32_t interactive, const unsigned char*,
                          const unsigned char* language) {
  clear(output, output_size);
  if (!output || output_size <= 0) return 0;
  Engine::Conversion conversion;
  {
    const FolderTurn turn(text(data_folder));
    conversion = Engine().getIscFrmAsc(text(phrase), text(data_folder), interactive, text(language));
  }
  karvelo::translit::rememberLanguage(text(language));
  if (!conversion.accepted || conversion.stopped) return 0;
  return deliver(conversion.reading, output, output_size, conversion.result);
}

int32_t get_isc_frm_asc(const unsigned char* phrase, unsigned char* output, const unsigned char* data_folder,
                        int32_t interactive, const unsigned char* unused, const unsigned char* language) {
  const int32_t result =
      get_isc_frm_asc_n(phrase, output, kClassicBuffer, data_folder, interactive, unused, language);
  return result < 0 ? 0 : result;
}

int32_t get_isc_frm_asc1_n(const unsigned char* phrase, unsigned char* output, int32_t output_size) {
  clear(output, output_size);
  if (!output || output_size <= 0) return 0;
  const std::optional<std::string> prepared = Engine::getIscFrmAsc1(text(phrase));
  if (!prepared) return 0;
  return deliver(*prepared, output, output_size, 1);
}

int32_t get_isc_frm_asc1(const unsigned char* phrase, unsigned char* output) {
  const int32_t result = get_isc_frm_asc1_n(phrase, output, kClassicBuffer);
  return result < 0 ? 0 : result;
}

int32_t correct_addr_n(unsigned char* text_in, unsigned char* output, int32_t output_size) {
  if (!text_in || !output || output_size <= 0) return 0;
  std::string phrase(reinterpret_cast<const char*>(text_in));
  std::string expanded = karvelo::translit::correctAddr(phrase);
  std::memcpy(text_in, phrase.data(), phrase.size());  // lower-cased in place, same length
  const std::size_t held = strnlen(reinterpret_cast<const char*>(output), static_cast<std::size_t>(output_size));
  if (held == static_cast<std::size_t>(output_size)) return 0;  // not a terminated text: nothing to append to
  std::string whole(reinterpret_cast<const char*>(output), held);
  whole += expanded;
  if (whole.size() + 1 > static_cast<std::size_t>(output_size)) return -static_cast<int32_t>(whole.size() + 1);
  std::memcpy(output, whole.data(), whole.size() + 1);
  return 1;
}

int32_t correct_addr(unsigned char* text_in, unsigned char* output) {
  const int32_t result = correct_addr_n(text_in, output, kClassicBuffer);
  return result < 0 ? 0 : result;
}

int32_t add_to_dict(unsigned char* english, const unsigned char* iscii, int32_t which,
                    const unsigned char* data_folder) {
  if (!english) return 1;
  std::string words(reinterpret_cast<const char*>(english));
  Engine engine;
  engine.currentLanguage = karvelo::translit::lastLanguage();
  const FolderTurn turn(text(data_folder));
  const bool stored = engine.addToDict(words, text(iscii), which, text(data_folder));
  std::memcpy(english, words.data(), words.size());  // lower-cased in place, same length
  return stored ? 1 : 0;
}

int32_t delete_from_dict_n(unsigned char* english, int32_t english_size, const unsigned char* iscii, int32_t,
                           const unsigned char* data_folder) {
  if (!english || english_size <= 0) return 0;
  const std::size_t length = strnlen(reinterpret_cast<const char*>(english), static_cast<std::size_t>(english_size));
  std::string word(reinterpret_cast<const char*>(english), length);
  std::string expanded;
  {
    const FolderTurn turn(text(data_folder));
    expanded = Engine().deleteFromDict(word, text(iscii), text(data_folder));
  }
  // The caller's text becomes the lower-cased expansion when it fits, else at least its lower-case form.
  if (expanded.size() < static_cast<std::size_t>(english_size)) {
    std::memcpy(english, expanded.data(), expanded.size() + 1);
  } else {
    karvelo::translit::toLowerAscii(word);
    std::memcpy(english, word.data(), word.size());
  }
  return 0;
}

int32_t delete_from_dict(unsigned char* english, const unsigned char* iscii, int32_t unused,
                         const unsigned char* data_folder) {
  if (!english) return 0;
  const std::size_t length = std::strlen(reinterpret_cast<const char*>(english));
  return delete_from_dict_n(english, static_cast<int32_t>(length + 1), iscii, unused, data_folder);
}

int32_t Load_data(const unsigned char* data_folder, int32_t) {
  const FolderTurn turn(text(data_folder));
  return Engine().loadData(text(data_folder));
}

int32_t set_dict_cache(int32_t on) { return karvelo::translit::setDictionaryCache(on != 0) ? 1 : 0; }

}  // extern "C"
