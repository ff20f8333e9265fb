// The Custom Path card: a scan of any folder.

import type { SetShowHome } from '../frame/page-switch'
import { HomeFormStore } from '../stores/home-form-store'
import { FolderPathInput } from './FolderPathInput'
import { ScanCard } from './ScanCard'

/** Scans any folder; saved when asked, and compared only with a snapshot of that same folder. */
export function CustomPathCard({ setShowHome }: { setShowHome: SetShowHome }) {
  const path = HomeFormStore((state) => state.folderPath)
  const setPath = HomeFormStore((state) => state.setFolderPath)
  return (
    <ScanCard setShowHome={setShowHome} label="Custom Path" target={path} wholeDisk={false} saveByDefault={false}>
      {(scan) => <FolderPathInput path={path} onPathChange={setPath} onEnter={scan} />}
    </ScanCard>
  )
}
