#include "Camera.h"

bool skippauseplaneforscreenshot = false;

void Camera::RenderScene() {}
