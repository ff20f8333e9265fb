// The snapshot folder's path, with a Copy button.

import { useEffect, useState } from 'react'
import { snapshotFolderPath } from '../bridge/commands'
import { Button } from '../components/ui/button'
import { copyText } from '../platform/clipboard'
import { ErrorStore } from '../stores/error-store'
import { SettingRow } from './SettingRow'

const copiedForMs = 1333

/** Asks for the snapshot folder each time it is built, that is each time the panel opens. */
export function StoragePathSetting() {
  const [storagePath, setStoragePath] = useState<string | null>(null)
  const [copied, setCopied] = useState(false)

  useEffect(() => {
    snapshotFolderPath().then(setStoragePath, (error) =>
      ErrorStore.getState().appendError(error, 'Finding the snapshot folder'),
    )
  }, [])

  useEffect(() => {
    if (!copied) return
    const timer = setTimeout(() => setCopied(false), copiedForMs)
    return () => clearTimeout(timer)
  }, [copied])

  const copy = () => {
    if (storagePath === null) return
    // A refused clipboard write shows no message; the button confirms the copy all the same.
    copyText(storagePath).catch(() => {})
    setCopied(true)
  }

  return (
    <SettingRow
      title={<span className="text-sm font-medium leading-none">Copy Snapshot Storage Path</span>}
      description="Copy the path where snapshots are stored to clipboard."
    >
      <Button variant="outline" size="sm" disabled={copied} onClick={copy}>
        {copied ? 'Copied...' : 'Copy'}
      </Button>
    </SettingRow>
  )
}
