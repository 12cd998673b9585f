#include "NewtScript.h"

// Kept byte for byte as the module has always shipped it (49 lines).
const char NewtScript[] = R"SCRIPT(# Image preparation for the automatic outline of a newt's belly.
# Applied to the blue channel of the cut photograph ("in"): the belly
# is orange or yellow and so dark in blue.
# Result: the central body region black on white

histeq in, gray              # spread the grey values
# keep the equalised image
copy gray, histeq
# remove small bright spots, smooth and close the dark body
erode gray, gray2, 3
median gray2, gray, 5
rankOrderFilter gray, gray2, 5, 1.0
# separate the animal from the plain background
threshold gray2, thresholded, 100
#save thresholded, newt_thresholded.png

# corner strength: the corners lie where the legs join the body
rohrCorner thresholded, gray, 10
# keep the places of strongest corner character
threshold gray, corners, 130
#save corners, newt_corners.png

# add the corner areas to the silhouette; where both are 255
combine add, thresholded, corners, result   # wraps to 254 on purpose
# cut small remaining connections, number the regions
dilate result, gray, 4
label gray, result
# the region under the image centre is the body
selectCenterRegion result, result
dilate result, gray, 4         # grow the region again
median gray, result, 5         # and smooth its outline
invert result, result          # animal black on white
#save result, newt_mask.png

# Disabled variant: before labelling, remove areas of too high
# local variance (grass, stones).
#calcVariance histeq, variance, 8
#threshold variance, calm, 60
#invert calm, calm
#selectFromMask thresholded, calm, thresholded
#save thresholded, newt_calm.png
#
# "in" is the only fixed image name. A script ends with the command
# that writes its result or names it in a last line "result <name>".
# Save file names hold no blanks, commas, semicolons or hashes.
#
#
#
#
)SCRIPT";
