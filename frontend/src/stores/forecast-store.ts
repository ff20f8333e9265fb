// Forecasts of paths, asked once per path until a save adds a point.

import { useEffect, useState } from 'react'
import { forecastPath } from '../bridge/commands'
import type { PathForecast } from '../bridge/wire'
import { SnapshotListStore } from './snapshot-list-store'

const forecasts = new Map<string, Promise<PathForecast>>()

/** Forgets every forecast: a save gives each path one more point. */
export function resetForecastCache() {
  forecasts.clear()
}

// Whatever saved or deleted a snapshot (a scan, the results, the settings), the list changes.
SnapshotListStore.subscribe((state, previous) => {
  if (state.previousSnapshots !== previous.previousSnapshots) resetForecastCache()
})

function forecastOf(path: string): Promise<PathForecast> {
  let asked = forecasts.get(path)
  if (!asked) {
    // Through a promise of its own: a bridge that answers nothing must not break the details.
    asked = Promise.resolve().then(() => forecastPath(path))
    // A failure is asked again next time rather than remembered.
    asked.catch(() => forecasts.delete(path))
    forecasts.set(path, asked)
  }
  return asked
}

/**
 * The forecast of `path` (null while it is on its way, or when it cannot be had: a forecast is
 * a hint beside the figures, never worth an error of its own). `version` asks again.
 */
export function usePathForecast(path: string | null, version: unknown = 0): PathForecast | null {
  const [answer, setAnswer] = useState<{ path: string; forecast: PathForecast } | null>(null)
  useEffect(() => {
    if (path === null) return
    let current = true
    forecastOf(path).then(
      (forecast) => current && setAnswer(forecast ? { path, forecast } : null),
      () => current && setAnswer(null),
    )
    return () => {
      current = false
    }
  }, [path, version])
  // Never the previous path's forecast while this one's is on its way.
  return answer && answer.path === path ? answer.forecast : null
}
