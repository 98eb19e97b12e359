#pragma once
// The match's presentation components as template component types.
namespace Tessel {

void RegisterMatchComponents();

}  // namespace Tessel
