#include "replay/replay_state.h"
#include "videofile/video_file_handler.h"

cls_VideoFile_handler& Replay_File() {
  if (!g_Replay_File) {
    // Never dropped: the results window, the live preview and the marathon
    // windows hold on to it between files.
    g_Replay_File = new cls_VideoFile_handler();
    g_Replay_File->ID_string(QStringLiteral("obj_QD3_Player"));
  }
  return *g_Replay_File;
}
