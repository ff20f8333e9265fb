// Which size the page shows: the files' lengths (apparent size, as it always showed) or the
// bytes they take on the disk (disk usage, as du counts).

import { create } from 'zustand'
import type { SizeUsage } from '../bridge/wire'

interface SizeBasisState {
  /** The size the user chose. */
  wanted: SizeUsage
  /**
   * The size the tree on screen carries: apparent while disk usage is wanted when a compared
   * snapshot or an opened one was saved before disk usage was recorded.
   */
  shown: SizeUsage
  setWanted: (usage: SizeUsage) => void
  setShown: (usage: SizeUsage) => void
}

export const SizeBasisStore = create<SizeBasisState>()((set) => ({
  wanted: 'apparent',
  shown: 'apparent',
  setWanted: (usage) => set({ wanted: usage }),
  setShown: (usage) => set({ shown: usage }),
}))

/**
 * The arguments that ask for sizes as wanted: none for apparent sizes, so the page's calls stay
 * exactly as they always were; `usage: "disk"` otherwise.
 */
export function usageArguments(): { usage?: SizeUsage } {
  return SizeBasisStore.getState().wanted === 'disk' ? { usage: 'disk' } : {}
}

/** Notes which size an answer carries (an answer without `usage` was asked for apparent sizes). */
export function noteShownUsage(usage: SizeUsage | undefined) {
  SizeBasisStore.getState().setShown(usage ?? 'apparent')
}
