// libasound, loaded when the ALSA output first opens a device instead of at every start: most
// runs of the programs never play through it, and a library loaded at start costs every run
// its memory and its relocations.
#pragma once

#include <alsa/asoundlib.h>

namespace platform::sound {

struct AlsaLibrary {
  decltype(&snd_lib_error_set_handler) lib_error_set_handler;
  decltype(&snd_pcm_open) pcm_open;
  decltype(&snd_pcm_close) pcm_close;
  decltype(&snd_pcm_set_params) pcm_set_params;
  decltype(&snd_pcm_sw_params_malloc) pcm_sw_params_malloc;
  decltype(&snd_pcm_sw_params_free) pcm_sw_params_free;
  decltype(&snd_pcm_sw_params_current) pcm_sw_params_current;
  decltype(&snd_pcm_sw_params_set_start_threshold) pcm_sw_params_set_start_threshold;
  decltype(&snd_pcm_sw_params) pcm_sw_params;
  decltype(&snd_pcm_writei) pcm_writei;
  decltype(&snd_pcm_wait) pcm_wait;
  decltype(&snd_pcm_recover) pcm_recover;
  decltype(&snd_pcm_prepare) pcm_prepare;
  decltype(&snd_pcm_drop) pcm_drop;
  decltype(&snd_pcm_drain) pcm_drain;
  decltype(&snd_pcm_nonblock) pcm_nonblock;
};

// The library's functions, loaded at the first call (thread-safe); null when libasound.so.2 or
// one of its functions is not there, and the ALSA output then fails as a device that does not
// open does.
const AlsaLibrary* LoadAlsaLibrary();

}  // namespace platform::sound
