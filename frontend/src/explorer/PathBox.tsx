// The selected entry's path with its Copy and Reveal buttons.

import { Button } from '../components/ui/button'
import { copyText } from '../platform/clipboard'
import { ErrorStore } from '../stores/error-store'
import { revealInFileManager } from '../bridge/commands'
import { visibleName } from '../model/visible-name'

/** A failure is listed: without it a click that opens no file manager would look like it did nothing. */
function reveal(path: string) {
  revealInFileManager(path).catch((error) => ErrorStore.getState().appendError(error, `Reveal ${path}`))
}

export function PathBox({ path }: { path: string }) {
  return (
    <div className="relative mt-auto min-h-9 rounded-md bg-muted py-2 pl-2 pr-28">
      <p className="break-all font-mono text-xs">{visibleName(path)}</p>
      <div className="absolute bottom-1 right-1 flex gap-1">
        <Button
          variant="outline"
          size="sm"
          className="h-6 px-2 text-xs"
          onClick={() => copyText(path).catch((error) => console.warn('copy failed', error))}
        >
          Copy
        </Button>
        <Button variant="outline" size="sm" className="h-6 px-2 text-xs" onClick={() => reveal(path)}>
          Reveal
        </Button>
      </div>
    </div>
  )
}
