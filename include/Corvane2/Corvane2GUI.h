// Everything a camera application needs from libCorvane2GUI_v140.
#pragma once

#include <Corvane2/CameraBase.h>
#include <Corvane2/CameraControlDlg.h>
#include <Corvane2/CameraSelectionDlg.h>
#include <Corvane2/Export.h>
#include <Corvane2/ManagedException.h>
#include <Corvane2/PrepareDialogs.h>
#include <Corvane2/RuntimeError.h>
#include <Corvane2/Version.h>
