import { invokeCommand } from '../bridge/invoke'

/** Opens the system file manager at the entry's folder with the entry selected. */
export function revealInFileManager(path: string) {
  // A failure changes nothing on screen: a deleted entry's placeholder path cannot be shown.
  invokeCommand('plugin:opener|reveal_item_in_dir', { path }).catch((error) =>
    console.warn('reveal_item_in_dir failed', error),
  )
}
