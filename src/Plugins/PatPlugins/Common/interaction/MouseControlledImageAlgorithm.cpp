/*
 * Drops every slot of the three signals when an algorithm is destroyed.
 */
#include "MouseControlledImageAlgorithm.h"

MouseControlledImageAlgorithm::~MouseControlledImageAlgorithm()
{
    imageChanged.disconnect_all_slots();
    redrawRequested.disconnect_all_slots();
    changed.disconnect_all_slots();
}
