#pragma once

// Makes the store build each entity's records from its record class.
void registrarClasesDeRegistro();
