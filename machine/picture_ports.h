// Handlers of the picture-unit ports $2000-$2007 that the port dispatcher hands on.
// SpriteDma ($4014) is a Machine method because the window and tests call it by name.
#pragma once

#include <cstdint>

class Machine;

uint8_t PictureStatusRead(Machine& machine);                // $2002
uint8_t PictureDataRead(Machine& machine);                  // $2007
void PictureAddressWrite(Machine& machine, uint8_t value);  // $2006
void PictureScrollWrite(Machine& machine, uint8_t value);   // $2005
void PictureDataWrite(Machine& machine, uint8_t value);     // $2007
