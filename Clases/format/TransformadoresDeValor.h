#pragma once

// Registers the value transformers under the names the bindings give them.
void registrarTransformadoresDeValor();
