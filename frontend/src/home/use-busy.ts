// A guard against double starts, as a hook.

import { useRef, useState } from 'react'

/** Runs one task at a time: a start while a task is running does nothing. */
export function useBusy() {
  // The ref answers at once; the state only after a render, too late for a double click.
  const busyRef = useRef(false)
  const [busy, setBusy] = useState(false)

  const runWhileIdle = async (task: () => Promise<void>) => {
    if (busyRef.current) return
    busyRef.current = true
    setBusy(true)
    try {
      await task()
    } finally {
      busyRef.current = false
      setBusy(false)
    }
  }

  return { busy, runWhileIdle }
}
