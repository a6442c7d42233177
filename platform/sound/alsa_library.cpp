// Loading libasound and its functions on first use.
#include "platform/sound/alsa_library.h"

#include <dlfcn.h>

#include <mutex>

namespace platform::sound {
namespace {

// Fills a table of function pointers from libasound at run time, so that callers reach the library
// only through the table. LoadAlsaLibrary runs Load once, Load has Find look up one name per
// field, and callers get the table only if every lookup succeeded.
constexpr const char* LIBRARY_NAME = "libasound.so.2";

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
  // The field's own type, taken from the ALSA header, picks the cast, so a name must be paired
  // with its matching field.
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

bool Load(AlsaLibrary& alsa) {
  void* library = dlopen(LIBRARY_NAME, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return false;
  // The library stays loaded for the rest of the program: its plug-ins may keep threads.
  return Find(library, "snd_lib_error_set_handler", alsa.lib_error_set_handler) &&
         Find(library, "snd_pcm_open", alsa.pcm_open) && Find(library, "snd_pcm_close", alsa.pcm_close) &&
         Find(library, "snd_pcm_set_params", alsa.pcm_set_params) &&
         Find(library, "snd_pcm_sw_params_malloc", alsa.pcm_sw_params_malloc) &&
         Find(library, "snd_pcm_sw_params_free", alsa.pcm_sw_params_free) &&
         Find(library, "snd_pcm_sw_params_current", alsa.pcm_sw_params_current) &&
         Find(library, "snd_pcm_sw_params_set_start_threshold", alsa.pcm_sw_params_set_start_threshold) &&
         Find(library, "snd_pcm_sw_params", alsa.pcm_sw_params) && Find(library, "snd_pcm_writei", alsa.pcm_writei) &&
         Find(library, "snd_pcm_wait", alsa.pcm_wait) && Find(library, "snd_pcm_recover", alsa.pcm_recover) &&
         Find(library, "snd_pcm_prepare", alsa.pcm_prepare) && Find(library, "snd_pcm_drop", alsa.pcm_drop) &&
         Find(library, "snd_pcm_drain", alsa.pcm_drain) && Find(library, "snd_pcm_nonblock", alsa.pcm_nonblock);
}

}  // namespace

const AlsaLibrary* LoadAlsaLibrary() {
  static AlsaLibrary alsa;
  static bool loaded = false;
  static std::once_flag once;
  // A failure is remembered too, so later calls return null without trying again. The flag is
  // needed because a lookup that fails midway leaves the table partly filled.
  std::call_once(once, [] { loaded = Load(alsa); });
  return loaded ? &alsa : nullptr;
}

}  // namespace platform::sound
