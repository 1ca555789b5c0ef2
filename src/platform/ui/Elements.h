// Every element type, the layout pass and the animation kit in one include.
#pragma once

#include "platform/ui/AnimationSet.h"
#include "platform/ui/BitmapImage.h"
#include "platform/ui/Brush.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CaptureElement.h"
#include "platform/ui/Color.h"
#include "platform/ui/Ellipse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RadioButton.h"
#include "platform/ui/Slider.h"
#include "platform/ui/StackPanel.h"
#include "platform/ui/TextBlock.h"
#include "platform/ui/VisualTreeHelper.h"
