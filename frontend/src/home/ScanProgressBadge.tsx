import { LoaderCircle } from 'lucide-react'
import { useEffect, useState } from 'react'
import { listen } from '../bridge/events'
import { Badge } from '../components/ui/badge'
import { ErrorStore } from '../stores/error-store'

/** The entry count of the last progress event received while the badge exists. */
export function ScanProgressBadge() {
  const [progress, setProgress] = useState(0)

  useEffect(
    () => listen<number>('progress', setProgress, (error) => ErrorStore.getState().appendError(error)),
    [],
  )

  if (!(progress > 0)) return null
  return (
    <Badge variant="outline" className="gap-2 text-base">
      <LoaderCircle role="status" aria-label="Loading" className="size-10 animate-spin text-progress" />
      {String(progress)}
    </Badge>
  )
}
