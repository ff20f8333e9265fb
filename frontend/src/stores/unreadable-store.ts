// The folders the current scan could not read.

import { unreadableFolders, type UnreadableFolders } from '../bridge/commands'
import { create } from 'zustand'

interface UnreadableState {
  /** Folders of the current scan that could not be listed; none known until asked. */
  unreadable: UnreadableFolders
}

export const UnreadableStore = create<UnreadableState>()(() => ({
  unreadable: { count: 0, paths: [] },
}))

/** Asks which folders of the current tree could not be read. */
export async function fetchUnreadableFolders() {
  UnreadableStore.setState({ unreadable: { count: 0, paths: [] } })
  try {
    UnreadableStore.setState({ unreadable: await unreadableFolders() })
  } catch (error) {
    // Only a remark beside the tree: a backend without the command leaves it out, unlisted.
    console.warn('get_unreadable_folders failed', error)
  }
}
