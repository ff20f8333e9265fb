// What the page's scans leave out and whether they leave the root's file system, kept between
// visits: the user sets them once, every scan from the page sends them.

import { create } from 'zustand'
import { exclusionPatterns } from '../model/exclusions'

const exclusionsKey = 'ovelle-exclusions'
const staysKey = 'ovelle-one-file-system'

function stored(key: string): string | null {
  try {
    return localStorage.getItem(key)
  } catch {
    return null
  }
}

function store(key: string, value: string) {
  try {
    localStorage.setItem(key, value)
  } catch {
    // A page without storage keeps the setting for this visit only.
  }
}

interface ScanScopeState {
  /** The exclusions as typed: one pattern a line, # comments. */
  exclusionText: string
  /** Scans stay on the file system of their root (the default, as every scan did before). */
  oneFileSystem: boolean
  setExclusionText: (text: string) => void
  setOneFileSystem: (flag: boolean) => void
}

export const ScanScopeStore = create<ScanScopeState>()((set) => ({
  exclusionText: stored(exclusionsKey) ?? '',
  oneFileSystem: stored(staysKey) !== 'false',
  setExclusionText: (text) => {
    store(exclusionsKey, text)
    set({ exclusionText: text })
  },
  setOneFileSystem: (flag) => {
    store(staysKey, String(flag))
    set({ oneFileSystem: flag })
  },
}))

/** The optional scan arguments for the current settings; none when they are the defaults. */
export function scanScopeArguments(): { exclude?: string[]; crossFileSystems?: boolean } {
  const { exclusionText, oneFileSystem } = ScanScopeStore.getState()
  const exclude = exclusionPatterns(exclusionText)
  return {
    ...(exclude.length > 0 ? { exclude } : {}),
    ...(oneFileSystem ? {} : { crossFileSystems: true }),
  }
}
