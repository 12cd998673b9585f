#pragma once
// Bridges between the image class and OpenCV. The two functions towards
// OpenCV make headers over the image's own memory (valid while the plane is
// not reallocated); the matrix keeps the channel order red, green, blue.

#include <opencv2/core.hpp>
#include <vigra/basicimage.hxx>

#include "PixelCore.h"

void cImageToCV(const cPixelCore& img, cv::Mat& out);
void BImageToCV(const vigra::BasicImage<unsigned char>& img, cv::Mat& out);
// Copies; one-channel data becomes grey, three channels are taken in their
// stored order. Alpha is opaque and the name empty.
void CVTocImage(const cv::Mat& in, cPixelCore& img);
